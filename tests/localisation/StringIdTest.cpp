/*
 * Pins the numbers behind StringId and the names that lead to them. The first test checks the size
 * of the catalogue, the length of the runs that are reached by adding an offset, and the fixed ids
 * at the head. The second goes through the keyIds map of a constructed Language. Adding, removing
 * or moving an id means changing the numbers here as well.
 */
#include "localisation/Language.h"
#include "localisation/StringId.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Readers index these runs by offset, so their ends must sit where the
// offsets land.
TEST(StringId, CatalogueBoundsAndOffsetRunsLandOnTheirLastIds) {
    EXPECT_EQ(STRING_MAX, 741);
    EXPECT_EQ(toIndex(StringId::STRING_NULL), 0);
    EXPECT_EQ(toIndex(StringId::GAMEOVER), STRING_MAX - 1);

    struct Run {
        StringId first;
        int offset;
        StringId last;
    };
    // An offset is the length of its run less one, as both ends belong to it: RANKING1 + 9 is
    // RANKING10, the tenth. An id put into or taken out of a run shifts its last id and fails the
    // check.
    const Run runs[] = {
        {StringId::COUNTRYNONE, 240, StringId::COUNTRYZW},
        {StringId::RANKING1, 9, StringId::RANKING10},
        {StringId::PLANETNAME1, 10, StringId::PLANETNAME11},
        {StringId::ENUMVIDEOMODES0, 3, StringId::ENUMVIDEOMODES3},
        {StringId::ENUMDIFFICULTY0, 1, StringId::ENUMDIFFICULTY1},
        {StringId::ENUMDETAIL0, 1, StringId::ENUMDETAIL1},
        {StringId::ENUMSOUNDQUALITY0, 2, StringId::ENUMSOUNDQUALITY2},
        {StringId::INTRO1, 12, StringId::INTRO13},
        {StringId::DIK_NONE, 189, StringId::DIK_MOUSEBUTTON3},
    };
    for (const Run& r : runs)
        EXPECT_EQ(r.first + r.offset, r.last) << toIndex(r.first);

    // The head of the table is fixed by its readers.
    EXPECT_EQ(toIndex(StringId::LANGUAGENAME), 1);
    EXPECT_EQ(toIndex(StringId::THOUSANDSEPARATOR), 3);
    EXPECT_EQ(toIndex(StringId::DIK_NONE), 9);
    EXPECT_EQ(toIndex(StringId::DIK_ESCAPE), 11);
    EXPECT_EQ(toIndex(StringId::COUNTRYNONE), 199);
    EXPECT_EQ(toIndex(StringId::COUNTRYDE), 199 + 82);
}

TEST(StringId, EveryKeyNameIsDistinctAndMapsToItsId) {
    Language language;
    ASSERT_EQ(language.keyIds.size(), static_cast<size_t>(STRING_MAX));
    std::set<int> ids;
    for (const auto& [name, id] : language.keyIds)
        ids.insert(toIndex(id));
    // The map has STRING_MAX names, so as many distinct ids means that no two names share one.
    EXPECT_EQ(ids.size(), static_cast<size_t>(STRING_MAX));

    // The name in the map is "NULL", while the enumerator is STRING_NULL; the other names checked
    // here are spelled like their enumerators.
    EXPECT_EQ(language.keyIds.at("NULL"), StringId::STRING_NULL);
    EXPECT_EQ(language.keyIds.at("LANGUAGENAME"), StringId::LANGUAGENAME);
    EXPECT_EQ(language.keyIds.at("DIK_ESCAPE"), StringId::DIK_ESCAPE);
    EXPECT_EQ(language.keyIds.at("COUNTRYZW"), StringId::COUNTRYZW);
    EXPECT_EQ(language.keyIds.at("GAMEOVER"), StringId::GAMEOVER);
}
