#include "server/pages/OptionList.h"
#include "server/pages/PageTemplate.h"

#include <gtest/gtest.h>

TEST(PageTemplate, EveryValueIsEscapedUnlessAskedForRawByName) {
    const PageTemplate page("<p title=\"{{name}}\">{{name}}</p>{{raw rows}}{{missing}}|{{raw missing}}");
    const std::string out = page.render({{"name", "<script>'&\"</script>"}, {"rows", "<tr></tr>"}});
    EXPECT_EQ(out, "<p title=\"&lt;script&gt;&#39;&amp;&quot;&lt;/script&gt;\">&lt;script&gt;&#39;&amp;&quot;&lt;/"
                   "script&gt;</p><tr></tr>|");
}

TEST(PageTemplate, ABraceWithoutItsEndIsText) {
    EXPECT_EQ(PageTemplate("a {{b").render({{"b", "x"}}), "a {{b");
    EXPECT_EQ(PageTemplate("{{a}}{{").render({{"a", "<"}}), "&lt;{{");
}

// A template read once renders the same however often, appended to what
// the output holds, and a copy of it renders as the original does.
TEST(PageTemplate, RenderingAppendsAndACopyRendersTheSame) {
    const PageTemplate row("<li>{{a}}{{raw b}}</li>");
    std::string out = "<ul>";
    row.renderTo(out, {{"a", "1&"}, {"b", "<i>2</i>"}});
    row.renderTo(out, {{"b", "3"}});
    EXPECT_EQ(out, "<ul><li>1&amp;<i>2</i></li><li>3</li>");
    const PageTemplate copy = row;
    EXPECT_EQ(copy.render({{"a", "x"}}), row.render({{"a", "x"}}));
    EXPECT_EQ(PageTemplate("plain").render({}), "plain");
}

// Text escaped ahead goes in escaped once, in either kind of place.
TEST(PageTemplate, TextEscapedAheadIsNotEscapedTwice) {
    const PageTemplate::Escaped label("Tom & <Jerry>");
    EXPECT_EQ(PageTemplate("{{a}}|{{raw a}}").render({{"a", label}}), "Tom &amp; &lt;Jerry&gt;|Tom &amp; &lt;Jerry&gt;");
}

// A value of nothing but characters to escape grows the most it can, and a
// template of more names than a render finds at once renders alike.
TEST(PageTemplate, TheLongestEscapesAndTheManiestNamesRenderWhole) {
    const std::string quotes(100, '"');
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "&quot;";
    EXPECT_EQ(PageTemplate("<{{q}}>").render({{"q", quotes}}), "<" + expected + ">");
    std::string many, manyExpected;
    for (int i = 0; i < 40; ++i) {
        many += "[{{v}}{{raw r}}]";
        manyExpected += "[&lt;b&gt;<b>]";
    }
    EXPECT_EQ(PageTemplate(many).render({{"v", "<b>"}, {"r", "<b>"}}), manyExpected);
    std::string out = "kept";
    PageTemplate(many).renderTo(out, {});
    std::string empties;
    for (int i = 0; i < 40; ++i)
        empties += "[]";
    EXPECT_EQ(out, "kept" + empties);
}

// The options with each one chosen, and with none, as the option template
// wrote them one by one: escaped, " selected" on the chosen one alone.
TEST(OptionList, TheChosenRowAloneIsSelected) {
    const OptionList list({{"", "All"}, {"a\"b", "<x>"}, {"c", "C"}});
    const std::string rows[] = {"<option value=\"\"%s>All</option>\n", "<option value=\"a&quot;b\"%s>&lt;x&gt;</option>\n",
                                "<option value=\"c\"%s>C</option>\n"};
    for (int chosen = -1; chosen <= 3; ++chosen) {
        std::string expected = "|";
        for (int row = 0; row < 3; ++row) {
            std::string one = rows[row];
            one.replace(one.find("%s"), 2, row == chosen ? " selected" : "");
            expected += one;
        }
        std::string out = "|";
        list.appendTo(out, chosen);
        EXPECT_EQ(out, expected) << chosen;
    }
}
