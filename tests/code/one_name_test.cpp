// One name, one function. The game and the engine are C-style modules with no
// overloads, so a second definition of a name is a fault: a stand-in
// `f(u32)` beside the real `f(i32)` silently takes every call made with the
// other type. This test reads the function definitions of the game library
// and the engine's libraries from their symbol tables (`nm`, demangled) and
// fails when two of them share an unqualified name, or when a name a
// `*_stand_ins.cpp` defines is defined anywhere else.
//
// What counts as a definition of a name:
// - for the pairs: the global functions of the global namespace, strong or
//   inline; an inline function of a header, laid out in every object that
//   uses it, is one definition. Left out: file-local helpers (static or in an
//   anonymous namespace; each file may have its own `clamp` and no call
//   crosses files), members of classes and functions of named namespaces
//   (the qualification keeps them apart, and the C++ libraries of the engine
//   overload constructors and methods by design), template instances (one
//   template, many instances), operators and lambdas;
// - for the stand-ins: every function anywhere, file-local ones and members
//   included, since a local copy of the real function is the same fault.
// The compiler's clones of one function (" [clone .cold]", ".constprop" ...)
// are that function.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "code_libraries.h"

namespace {

struct definition_t {
  std::string object;     // "library.a:member.o"
  std::string signature;  // the demangled name with its parameters
  std::string name;       // the unqualified name
  bool global;            // a global function of the global namespace (strong or inline)
  bool strong;            // 'T': this object's own definition, not an inline copy
};

const char k_anonymous[] = "(anonymous namespace)::";

// The name of a demangled function, qualified as written, without its
// parameters and clone suffix; empty for what is no plain name (templates,
// operators, lambdas, return types that come with template instances).
std::string plain_name(std::string signature, bool* qualified) {
  const size_t clone = signature.find(" [clone ");
  if (clone != std::string::npos) signature.resize(clone);
  *qualified = false;
  for (size_t at; (at = signature.find(k_anonymous)) != std::string::npos;) {
    signature.erase(at, sizeof k_anonymous - 1);
    *qualified = true;  // file-local
  }
  const size_t paren = signature.find('(');
  std::string name = paren == std::string::npos ? signature : signature.substr(0, paren);
  // "f(int)::{lambda(char)#1}::operator()(char) const" and the like are
  // entities local to f, which debug builds lay out as inline functions.
  if (paren != std::string::npos) {
    size_t close = paren;
    for (int depth = 0; close < signature.size(); ++close) {
      depth += signature[close] == '(' ? 1 : signature[close] == ')' ? -1 : 0;
      if (depth == 0) break;
    }
    if (signature.find("::", close) != std::string::npos) return "";
  }
  if (name.empty() || name.find_first_of("<>{} ") != std::string::npos || name.find("operator") != std::string::npos) {
    return "";
  }
  if (name.find("::") != std::string::npos) *qualified = true;
  return name;
}

std::string last_component(const std::string& name) {
  const size_t at = name.rfind("::");
  return at == std::string::npos ? name : name.substr(at + 2);
}

// Every function definition of the libraries, read through nm. A library nm
// cannot read fails the test: an empty list would pass it for nothing.
std::vector<definition_t> read_definitions(const std::vector<std::string>& libraries) {
  std::vector<definition_t> all;
  for (const std::string& library : libraries) {
    const std::string command = std::string(ORRIN_NM) + " -A -C --defined-only '" + library + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe) continue;
    const size_t before = all.size();
    char line[8192];
    while (fgets(line, sizeof line, pipe)) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      // "<library>:<member>:<address> <type> <name>"; the member names hold no colon.
      if (text.compare(0, library.size() + 1, library + ":") != 0) continue;
      const size_t member_end = text.find(':', library.size() + 1);
      if (member_end == std::string::npos) continue;
      const size_t type_at = text.find(' ', member_end) + 1;
      if (type_at == 0 || type_at + 2 > text.size()) continue;
      const char type = text[type_at];
      if (type != 'T' && type != 't' && type != 'W') continue;  // text: global, local, inline
      definition_t d;
      const std::string member = text.substr(library.size() + 1, member_end - library.size() - 1);
      d.object = library.substr(library.rfind('/') + 1) + ":" + member;
      d.signature = text.substr(type_at + 2);
      bool qualified = false;
      const std::string name = plain_name(d.signature, &qualified);
      if (name.empty()) continue;
      d.name = last_component(name);
      d.global = !qualified && type != 't';
      d.strong = type == 'T';
      const size_t clone = d.signature.find(" [clone ");
      if (clone != std::string::npos) d.signature.resize(clone);
      all.push_back(d);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    EXPECT_GT(all.size(), before) << "no function read from " << library;
  }
  return all;
}

const std::vector<definition_t>& definitions() {
  static const std::vector<definition_t> all =
      read_definitions(std::vector<std::string>(std::begin(k_code_libraries), std::end(k_code_libraries)));
  return all;
}

bool is_stand_in_file(const std::string& object) {
  static const std::string suffix = "_stand_ins.cpp.o";
  return object.size() > suffix.size() && object.compare(object.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(OneName, NoTwoGlobalFunctionsShareAName) {
  // Per name: its signatures, an inline one counted once however many objects lay it out.
  std::map<std::string, std::set<std::string>> by_name;
  for (const definition_t& d : definitions()) {
    if (!d.global) continue;
    by_name[d.name].insert(d.strong ? d.signature + "  in " + d.object : d.signature + "  (inline)");
  }
  ASSERT_GT(by_name.size(), 1000u) << "the libraries' functions were not read";
  for (const auto& [name, found] : by_name) {
    if (found.size() < 2) continue;
    std::string where;
    for (const std::string& f : found) where += "\n  " + f;
    ADD_FAILURE() << "\"" << name << "\" is defined " << found.size() << " times:" << where;
  }
}

TEST(OneName, AStandInsNameIsDefinedNowhereElse) {
  std::map<std::string, std::string> stand_ins;  // name -> its stand-in file
  for (const definition_t& d : definitions()) {
    if (d.global && is_stand_in_file(d.object)) stand_ins[d.name] = d.object;
  }
  for (const definition_t& d : definitions()) {
    const auto it = stand_ins.find(d.name);
    if (it == stand_ins.end() || d.object == it->second) continue;
    ADD_FAILURE() << "the stand-in \"" << d.name << "\" of " << it->second << " is defined again in " << d.object
                  << ": " << d.signature;
  }
}

}  // namespace
