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
