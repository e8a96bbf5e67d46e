// The game's language: from the Steam client's game language, through the
// locale tables, to the line breaker of its writing system.
#pragma once

// "en-us" ... "ja-jp" for the Steam language names the game knows, else "en-us".
const char* app_locale_for_steam_language(const char* steam_language);

// Replaces a Chinese or Japanese alias by its full name, makes that language
// current when the tables hold it (else "en-us") and picks its line breaker.
void app_set_language(const char* locale_name);
