/*
 * Registers objects under names in a ResourceManager and looks them up in both directions, by name
 * and by object, including names and objects that were not added. The two fatal cases, a repeated
 * name and a missing required name, run as death tests that match exit code 255 and the error
 * text.
 */
#include "engine/core/config/ResourceManager.h"
#include "engine/core/objects/ClassInfo.h"

#include <gtest/gtest.h>

namespace {

// The registry only stores and compares the addresses of its resources.
struct Objects {
    int storage[3];
    // Valid for i from 0 to 2. The results point at plain ints and must not be dereferenced;
    // get(2) serves as an object that was not registered.
    QelBase* get(int i) { return reinterpret_cast<QelBase*>(&storage[i]); }
};

} // namespace

TEST(ResourceManager, FindsByNameAndNamesByObject) {
    ResourceManager rm;
    Objects o;
    rm.addResource("texMenu", o.get(0));
    rm.addResource("sndFire", o.get(1));

    EXPECT_EQ(rm.find("texMenu", true), o.get(0));
    // The second argument marks the name as required: with true a miss ends the process, so the
    // misses below are probed with false.
    EXPECT_EQ(rm.find("texMenu", false), o.get(0));
    EXPECT_EQ(rm.find("sndFire", false), o.get(1));
    EXPECT_EQ(rm.find("TexMenu", false), nullptr) << "names compare exactly";
    EXPECT_EQ(rm.find("", false), nullptr);

    EXPECT_EQ(rm.getName(o.get(1)), "sndFire");
    EXPECT_EQ(rm.getName(o.get(2)), "");
    EXPECT_EQ(rm.getName(nullptr), "");
    EXPECT_EQ(rm.count, 2);
}

TEST(ResourceManager, OneObjectUnderTwoNamesKeepsItsFirstName) {
    ResourceManager rm;
    Objects o;
    rm.addResource("first", o.get(0));
    rm.addResource("second", o.get(0));
    EXPECT_EQ(rm.find("first", true), o.get(0));
    EXPECT_EQ(rm.find("second", true), o.get(0));
    EXPECT_EQ(rm.getName(o.get(0)), "first");
    EXPECT_EQ(rm.count, 2) << "counts registrations, not objects";
}

TEST(ResourceManagerDeathTest, DuplicateNameIsFatalEvenForTheSameObject) {
    // The block runs in a child process, so its exit does not end the test run. The expected text
    // is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(
        {
            ResourceManager rm;
            Objects o;
            rm.addResource("texMenu", o.get(0));
            rm.addResource("texMenu", o.get(0));
        },
        testing::ExitedWithCode(255),
        "Error: Assertion failed.\n Statement: map.find\\(key\\)==map.end\\(\\)\n"
        " Function: ResourceManager::addResource\\(\\)\n File: ResourceManager.cpp");
}

TEST(ResourceManagerDeathTest, MissingRequiredNameIsFatal) {
    EXPECT_EXIT(
        {
            ResourceManager rm;
            rm.find("fontHuge", true);
        },
        testing::ExitedWithCode(255),
        "Error: Could not find resource 'fontHuge'.\n Function: ResourceManager::find\\(\\)\n File: ResourceManager.cpp");
}

TEST(ResourceManager, ReportsItsRootClassRecord) {
    ResourceManager rm;
    const ClassInfo* info = rm.getClassInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "ResourceManager");
    EXPECT_EQ(info->parent, nullptr);
    EXPECT_EQ(info->factory, nullptr);
}
