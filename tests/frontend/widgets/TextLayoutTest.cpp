// Text layout without a display: a font with no glyphs measures every
// character as its space width, so widths are ten units per character.
#include "engine/media/text/FontQuad.h"
#include "frontend/widgets/TextBlock.h"
#include "frontend/widgets/TextLine.h"
#include "frontend/widgets/TextSegment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks how text is wrapped, measured and coloured. Building a TextBlock does the whole layout:
// it breaks the text into TextLine children, and each line splits its part at the colour markers
// into TextSegment children. The colour in force at the end of one line is the starting colour of
// the next. The helpers below flatten that tree into plain vectors, so that a test can compare a
// complete layout with one expected value.
constexpr int LETTER_WIDTH = 10;
constexpr int LINE_HEIGHT = 12;
constexpr std::uint32_t DEFAULT = TEXT_DEFAULT_COLOR;
const std::string M = "\x1E"; // the colour marker

struct Segment {
    std::string text;
    std::uint32_t color;
    bool operator==(const Segment&) const = default;
};
using Line = std::vector<Segment>;

// Lets a failed comparison print its segments with the colour in hex; the stream goes back to
// decimal for whatever is printed next.
std::ostream& operator<<(std::ostream& o, const Segment& s) {
    return o << "{\"" << s.text << "\", " << std::hex << s.color << std::dec << "}";
}

// Collects the linked children in list order. The casts are unchecked, so the caller must know
// that each child really is a T. The pointers are not copies and are good only while the parent
// keeps its children.
template <class T> std::vector<T*> children(const QelBase& parent) {
    std::vector<T*> out;
    for (BasicLink* l = parent.first; l; l = l->next)
        out.push_back(static_cast<T*>(static_cast<QelBase*>(l)));
    return out;
}

std::vector<Line> segmentsOf(const TextBlock& block) {
    std::vector<Line> lines;
    for (TextLine* line : children<TextLine>(block)) {
        Line l;
        for (TextSegment* s : children<TextSegment>(*line))
            l.push_back({s->text, s->color});
        // A line without segments is kept as an empty entry, so the indexes here match those of
        // the block's lines.
        lines.push_back(l);
    }
    return lines;
}

// The lines' texts with markers dropped.
std::vector<std::string> textsOf(const TextBlock& block) {
    std::vector<std::string> out;
    for (const Line& l : segmentsOf(block)) {
        std::string s;
        for (const Segment& seg : l)
            s += seg.text;
        out.push_back(s);
    }
    return out;
}

class TextLayout : public testing::Test {
protected:
    void SetUp() override {
        setenv("TOV_NO_DIALOGS", "1", 1);
        font.spaceWidth = LETTER_WIDTH;
        font.lineHeight = LINE_HEIGHT;
    }
    FontQuad font;
};

// The limit is inclusive: 'Hello world' is 11 characters, so 110 holds it and 50 does not. Filling
// is greedy: at 90, 'one two' takes 70 and 'one two three' would take 130, so the break falls
// before 'three'. The space at a break belongs to neither line. A word is never split, so
// 'extraordinary' keeps its 130 units in a width of 50.
TEST_F(TextLayout, WrapsAtSpacesAndBars) {
    struct Case {
        const char* name;
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
    } cases[] = {
        {"wider than the first word only", "Hello world", 50, {"Hello", "world"}},
        {"a line as wide as the width fits", "Hello world", 110, {"Hello world"}},
        {"greedy fill", "one two three four", 90, {"one two", "three", "four"}},
        {"bar breaks whatever the width", "a|b", 1000, {"a", "b"}},
        {"bar at a width of nothing", "a|b", 0, {"a", "b"}},
        {"bar at the end leaves an empty line", "abc|", 1000, {"abc", ""}},
        {"two bars leave an empty line between", "a||b", 1000, {"a", "", "b"}},
        {"too wide before a bar breaks at the space first", "aaa bbb|c", 40, {"aaa", "bbb", "c"}},
        {"a long word stands alone", "hi extraordinary end", 50, {"hi", "extraordinary", "end"}},
        // A break at the very front is never taken: the leading space stays.
        {"leading space", " lead", 20, {" lead"}},
        // Markers take no width: 'red blue' is 80 wide with or without them.
        {"markers are not measured", M + "{ff0000}red " + M + "{0000ff}blue", 80, {"red blue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextBlock block(&font, -1, c.text, c.maxWidth);
        EXPECT_EQ(textsOf(block), c.lines);
    }
}

TEST_F(TextLayout, BlockSize) {
    // Empty text makes no line at all, unlike an empty piece beside a bar, which does; the spacing
    // passed in is still kept.
    TextBlock empty(&font, 30, "", 100);
    EXPECT_EQ(empty.first, nullptr);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.lineSpacing, 30);

    TextBlock one(&font, 30, "one line", 1000);
    EXPECT_EQ(one.height, LINE_HEIGHT); // whatever the spacing
    EXPECT_EQ(one.width, 80);

    TextBlock three(&font, 30, "ab abcd|a", 50);
    EXPECT_EQ(textsOf(three), (std::vector<std::string>{"ab", "abcd", "a"}));
    // Spacing counts only between lines, and the last adds its own height: 2 * 30 + 12 = 72.
    EXPECT_EQ(three.height, 2 * 30 + LINE_HEIGHT);
    EXPECT_EQ(three.width, 40);

    TextBlock natural(&font, -1, "a|b", 100);
    // A spacing of -1 stands for the font's line height.
    EXPECT_EQ(natural.lineSpacing, LINE_HEIGHT);
    EXPECT_EQ(natural.height, LINE_HEIGHT + LINE_HEIGHT);

    TextBlock wide(&font, -1, "a extraordinary", 50);
    // The width is that of the widest line, even when a long word goes past the limit of 50.
    EXPECT_EQ(wide.width, 130);
    auto lines = children<TextLine>(wide);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->width, 10);
    EXPECT_EQ(lines[1]->width, 130);
}

TEST_F(TextLayout, MarkersColourTheRunsAfterThem) {
    TextBlock block(&font, -1, "plain " + M + "{ff0000}red" + M + "{000001}back " + M + "{80ff00}x", 1000);
    const std::vector<Line> expected = {
        {{"plain ", DEFAULT}, {"red", 0xFFFF0000u}, {"back ", DEFAULT}, {"x", 0xFF80FF00u}},
    };
    EXPECT_EQ(segmentsOf(block), expected);
    auto lines = children<TextLine>(block);
    ASSERT_EQ(lines.size(), 1u);
    // The four runs have 6 + 3 + 5 + 1 = 15 characters; the markers add nothing.
    EXPECT_EQ(lines[0]->width, 150);
    EXPECT_EQ(lines[0]->endColor, 0xFF80FF00u);
    EXPECT_EQ(children<TextSegment>(*lines[0])[1]->width, 30);
}

TEST_F(TextLayout, ColoursCarryIntoTheNextLine) {
    struct Case {
        const char* name;
        std::string text;
        int maxWidth;
        std::vector<Line> lines;
    } cases[] = {
        {"across a wrap",
         M + "{00ff00}green words|more",
         1000,
         {{{"green words", 0xFF00FF00u}}, {{"more", 0xFF00FF00u}}}},
        // The marker wraps onto a line of its own, which has no segments.
        {"a marker alone on a line",
         "one " + M + "{0000ff} two",
         30,
         {{{"one", DEFAULT}}, {}, {{"two", 0xFF0000FFu}}}},
        {"a marker with nothing after it keeps the colour",
         M + "{ff0000}red" + M + "|next",
         1000,
         {{{"red", 0xFFFF0000u}}, {{"next", 0xFFFF0000u}}}},
        {"a marker with a brace alone keeps the colour",
         M + "{ff0000}red" + M + "{|next",
         1000,
         {{{"red", 0xFFFF0000u}}, {{"next", 0xFFFF0000u}}}},
        {"a marker cut short at the end of the text", "tail" + M + "{ff", 1000, {{{"tail", DEFAULT}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextBlock block(&font, -1, c.text, c.maxWidth);
        EXPECT_EQ(segmentsOf(block), c.lines);
    }
    // 'one' fills the 30 units, so the break falls at the space before the marker. The marker with
    // ' two' would take 40, so the next space breaks as well and the marker is left alone on the
    // middle line. That line has no width, yet it is the one that changes the colour.
    TextBlock carried(&font, -1, "one " + M + "{0000ff} two", 30);
    auto lines = children<TextLine>(carried);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->endColor, DEFAULT);
    EXPECT_EQ(lines[1]->endColor, 0xFF0000FFu);
    EXPECT_EQ(lines[1]->width, 0);
}

TEST_F(TextLayout, MarkerCodes) {
    using Code = TextLine::MarkerCode;
    // The digits are read as a hex number, so {1} and {000001} are the same code, the one for the
    // default colour; other values are made opaque, as {8} gives 0xFF000008. A brace with nothing
    // or only blanks behind it is NoValue, while a missing brace or a digit that is not hex is
    // Malformed.
    struct Case {
        std::string code;
        Code result;
        std::uint32_t color; // after reading, starting from 0x12345678
    } cases[] = {
        {"{ff0000}", Code::Colour, 0xFFFF0000u},
        {"{000001}", Code::Colour, DEFAULT},
        {"{1}", Code::Colour, DEFAULT},
        {"{000000}", Code::Colour, 0xFF000000u},
        {"{8}", Code::Colour, 0xFF000008u},
        {"{ABCDEF}", Code::Colour, 0xFFABCDEFu},
        {"", Code::NoValue, 0x12345678u},
        {"{", Code::NoValue, 0x12345678u},
        {"{   ", Code::NoValue, 0x12345678u},
        {"zzzzzzzz", Code::Malformed, 0x12345678u},
        {"{g00000}", Code::Malformed, 0x12345678u},
        {" {ff0000", Code::Malformed, 0x12345678u},
        {"ff0000}x", Code::Malformed, 0x12345678u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The starting alpha of 0x12 differs from the 0xFF of a colour that was read, so an
        // untouched colour can be told apart.
        UColor color(0x12345678u);
        EXPECT_EQ(TextLine::readMarkerCode(c.code, color), c.result);
        EXPECT_EQ(color, c.color);
    }
}

TEST_F(TextLayout, MalformedMarkerIsFatal) {
    // The fatal error ends the process, so the check runs in a child process and matches its error
    // output. The dot in the pattern stands for the marker byte.
    EXPECT_EXIT(TextBlock(&font, -1, "ok " + M + "{zz0000} no", 1000), testing::ExitedWithCode(255),
                "Couldn't extract markup from line 'ok .\\{zz0000\\} no'");
    // A line built without a block fails in the same way.
    EXPECT_EXIT(TextLine("a" + M + "bad", &font, DEFAULT), testing::ExitedWithCode(255),
                "Couldn't extract markup from line 'a.bad'");
}

} // namespace
