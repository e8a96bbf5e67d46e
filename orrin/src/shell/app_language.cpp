/*
 * Turns a Steam language name into a locale name and makes a locale current, with "en-us" as the
 * fallback in both steps.
 */
#include "shell/app_language.h"

#include <string.h>

#include "opt/locale/locale.h"
#include "text/font.h"

namespace {

struct name_pair_t {
  const char* from;
  const char* to;
};

const name_pair_t k_steam_languages[] = {
    {"english", "en-us"}, {"french", "fr-fr"},   {"german", "de-de"},
    {"italian", "it-it"}, {"japanese", "ja-jp"}, {"spanish", "es-es"},
};

const name_pair_t k_aliases[] = {
    {"zh", "zh-cn"},    {"zh-sg", "zh-cn"}, {"zh-hans", "zh-cn"}, {"zh-hk", "zh-tw"},
    {"zh-mo", "zh-tw"}, {"zh-hant", "zh-tw"}, {"ja", "ja-jp"},
};

// The language entry of `name`: the whole name, then its first two letters.
bool locale_has(const char* name) {
  // Until the locale tables are loaded no language counts as present, so app_set_language falls
  // back to "en-us".
  if (!s_locale || !s_locale->data) return false;
  return locale_find_language(name, 0) || (strlen(name) >= 2 && locale_find_language(name, 2));
}

}  // namespace

const char* app_locale_for_steam_language(const char* steam_language) {
  for (const name_pair_t& p : k_steam_languages) {
    if (steam_language && strcmp(steam_language, p.from) == 0) return p.to;
  }
  return "en-us";
}

// The name must not be null, which app_locale_for_steam_language guarantees even for null input.
void app_set_language(const char* locale_name) {
  const char* name = locale_name;
  // No replacement is itself an alias, so a name changes at most once.
  for (const name_pair_t& p : k_aliases) {
    if (strcmp(name, p.from) == 0) name = p.to;
  }
  if (!locale_has(name)) name = "en-us";
  locale_set_language(name);
  // Uses the final name, so the line breaker matches the fallback too.
  s_font_wrap_text = font_line_breaker_for(name);
}
