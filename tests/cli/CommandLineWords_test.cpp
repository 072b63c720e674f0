// The words of a script line, as a shell would split them.
#include "cli/CommandLineWords.h"

#include <gtest/gtest.h>

TEST(CommandLineWords, QuotesAndEscapes)
{
    // Inside double quotes a backslash escapes only a quote or a backslash, so "\n" stays two
    // characters. Inside single quotes a backslash is literal, so 'it\'s reads as 'it\' followed
    // by s and gives it\s.
    const struct {
        const char *line;
        QStringList words;
    } cases[] = {
        {"  calc   --F 5\t--t 10 ", {"calc", "--F", "5", "--t", "10"}},
        {"cities '重庆 主城' \"a b\"", {"cities", "重庆 主城", "a b"}},
        {"a'b c'd", {"ab cd"}},
        {"'' \"\" x", {"", "", "x"}},
        {R"("say \"hi\" \\ \n" 'it\'s)", {R"(say "hi" \ \n)", R"(it\s)"}},
        {R"(a\ b \"c)", {"a b", "\"c"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        // Seeded with text so that the check below shows a successful split clears the problem.
        QString problem = QStringLiteral("stale");
        EXPECT_EQ(splitCommandLine(QString::fromUtf8(c.line), problem), c.words) << c.line;
        EXPECT_TRUE(problem.isEmpty()) << c.line;
    }
}

TEST(CommandLineWords, AnUnclosedQuoteIsAProblem)
{
    // In "a\" the backslash escapes the closing quote, which leaves the quote open.
    for (const char *line : {"cities '北京", "x \"a b", R"("a\")"}) {
        QString problem;
        EXPECT_TRUE(splitCommandLine(QString::fromUtf8(line), problem).isEmpty()) << line;
        EXPECT_FALSE(problem.isEmpty()) << line;
    }
}
