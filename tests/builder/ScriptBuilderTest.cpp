/*
 * Checks that Script closes a list of lines with one line of code 0 at indent 0, adding it only
 * when the caller left it out, and throws std::logic_error for a code 0 line anywhere else.
 */
#include "builder/ScriptBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using builder::Script;
using builder::ScriptLine;

TEST(Script, EndsWithOneEndLine) {
  const struct {
    const char* what;
    std::vector<ScriptLine> lines;
    int32_t count;
  } cases[] = {
      {"empty", {}, 1},
      {"without its end", {{12410, 0}}, 2},
      {"with its end", {{12410, 0}, {0, 0}}, 2},
  };
  for (const auto& c : cases) {
    const TQelEventScriptList script = Script(c.lines);
    ASSERT_EQ(script.Count(), c.count) << c.what;
    EXPECT_EQ(script.LineAt(c.count - 1)->FCode, 0) << c.what;
    EXPECT_EQ(script.LineAt(c.count - 1)->FIndent, 0) << c.what;
  }
}

TEST(Script, RefusesACodeZeroLineBeforeTheLast) {
  // Code 0 ends the script at any indent: inside a block it would cut off all that follows.
  const std::vector<std::vector<ScriptLine>> refused = {
      {{12010, 0, {0, 1, 0}}, {12410, 1}, {0, 1}, {22011, 0}, {12410, 0}},
      {{0, 0}, {12410, 0}},
      {{12410, 0}, {0, 1}},
  };
  // The third list is refused although its code 0 line comes last, because that line stands at
  // indent 1.
  for (const auto& lines : refused) EXPECT_THROW(Script(lines), std::logic_error);
}

}  // namespace
