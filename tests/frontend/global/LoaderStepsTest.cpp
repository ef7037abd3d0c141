// The number of load steps in each language configuration, counted without
// running any: the code-page rows get numbers only where they apply.
#include "engine/core/engine/Qel.h"
#include "frontend/global/Loader.h"
#include "localisation/Language.h"

#include <gtest/gtest.h>

namespace {

TEST(LoaderSteps, CountOnlyGivesEachConfigurationsTotalAndRunsNothing) {
    Qel engine{QelWithoutServices{}};
    engine.pLanguage = new Language();
    struct Case {
        bool bMultilanguage;
        const char* codepage;
        int steps;
    };
    const Case cases[] = {
        {true, "", 132},
        {true, "1250", 132}, // the code page counts only for a single language
        {false, "", 135},
        {false, "1250", 138},
    };
    for (const Case& c : cases) {
        engine.bMultilanguage = c.bMultilanguage;
        engine.singleLanguage = 3;
        engine.pLanguage->texts[3][toIndex(StringId::LANGUAGECODEPAGE)] = c.codepage;
        Loader::currentStep = 7;
        EXPECT_EQ(Loader::loadStuff(true, nullptr), c.steps) << c.bMultilanguage << " '" << c.codepage << "'";
        EXPECT_EQ(Loader::currentStep, 7);
    }
    delete engine.pLanguage;
    engine.pLanguage = nullptr;
    qel = nullptr;
}

} // namespace
