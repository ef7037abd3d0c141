// The crash log's copy for the error report: the header's computer and user
// fields and the home folder at the start of paths are replaced, and not a
// byte more.
#include "frontend/screens/ContextCrashReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds whole log texts through ContextCrashReport::anonymiseLog and compares the result as one
// string, so a single byte changed elsewhere fails the case. Each table row gives a home folder, a
// log and the copy expected from them; a separate test covers bytes that a C string cannot carry.
struct LogCase {
    const char* name;
    std::string home;
    std::string log;
    std::string sent;
};

// In the first row the names are "b" and "a", so a plain search and replace would ruin nearly
// every word. "/home/ab/y" and "/data/home/a/x" contain the home folder but must stay: one goes on
// with another letter, the other does not start with it. A slash at the end of the home folder
// makes no difference, and an empty home or "/" replaces no path.
const LogCase CASES[] = {
    {"OneLetterUser", "/home/a",
     "\tApplication: Tovmira version 2.90\n"
     "\tExecuting b->a->/home/a/bin/tovmira\n"
     "+2\tCurrent directory: /home/a\n"
     "+1\tLog file: /home/a/.local/share/a/Tovmira.log\n"
     "+7\tQelAudio::init(): a sample rate of 44100 Hz, a buffer of 4 a b.\n"
     "+1\tRead /data/home/a/x and /home/ab/y.\n",
     "\tApplication: Tovmira version 2.90\n"
     "\tExecuting <computer>-><user>->~/bin/tovmira\n"
     "+2\tCurrent directory: ~\n"
     "+1\tLog file: ~/.local/share/a/Tovmira.log\n"
     "+7\tQelAudio::init(): a sample rate of 44100 Hz, a buffer of 4 a b.\n"
     "+1\tRead /data/home/a/x and /home/ab/y.\n"},
    {"NameInsideOtherWords", "/home/ann",
     "\tExecuting annex->ann->/opt/tovmira/tovmira\n"
     "+3\tChannel annotated for annex: ann's banner.\n"
     "+1\tConfiguration: /home/ann/.config/Tovmira.cfg\n",
     "\tExecuting <computer>-><user>->/opt/tovmira/tovmira\n"
     "+3\tChannel annotated for annex: ann's banner.\n"
     "+1\tConfiguration: ~/.config/Tovmira.cfg\n"},
    {"HomePrefixesOtherPaths", "/home/al/",
     "\tExecuting pc->al->/home/al/tovmira\n"
     "+1\tFolders: /home/al /home/alice/games /home/al-old/x /home/al.bak (/home/al/) '/home/al'\n",
     "\tExecuting <computer>-><user>->~/tovmira\n"
     "+1\tFolders: ~ /home/alice/games /home/al-old/x /home/al.bak (~/) '~'\n"},
    {"NoHomeFolder", "",
     "\tExecuting pc->al->/home/al/tovmira\n+1\tDone /home/al.\n",
     "\tExecuting <computer>-><user>->/home/al/tovmira\n+1\tDone /home/al.\n"},
    {"RootAsHome", "/",
     "\tExecuting pc->root->/usr/bin/tovmira\n",
     "\tExecuting <computer>-><user>->/usr/bin/tovmira\n"},
    {"OnlyTheHeaderLineIsRewritten", "/home/al",
     "\tExecuting pc->al->/home/al/t\n+1\tExecuting pc->al->again\n",
     "\tExecuting <computer>-><user>->~/t\n+1\tExecuting pc->al->again\n"},
    {"UnknownNames", "/home/al",
     "\tExecuting Unknown->Unknown->Unknown\n",
     "\tExecuting <computer>-><user>->Unknown\n"},
};

TEST(CrashLogCopy, ReplacesOnlyTheHeaderNamesAndTheHomeFolderAtThePathStart) {
    for (const LogCase& c : CASES)
        EXPECT_EQ(ContextCrashReport::anonymiseLog(c.log, c.home), c.sent) << c.name;
}

TEST(CrashLogCopy, ALogWithoutHeaderLineKeepsItsNamesAndABinaryTailStays) {
    // The lengths are given because the text holds a zero byte, where a plain C string would end.
    // The eight characters of "/home/al" become one, so 38 bytes shrink to 31. The first line has
    // no arrows and so does not count as the header.
    const std::string log = std::string("\tExecuting nothing here\n+1\tx\xff\0/home/al", 38);
    EXPECT_EQ(ContextCrashReport::anonymiseLog(log, "/home/al"), std::string("\tExecuting nothing here\n+1\tx\xff\0~", 31));
}

} // namespace
