#pragma once
// The modal question box (placeholder until it is built).
#include "engine/core/Context.h"

#include <string>

class ContextMessageBox : public Context {
public:
    ContextMessageBox() { bDeleteWhenPopped = true; }
    void build() {
        if (pResult)
            *pResult = -1;
    }
    std::string title;
    std::string text;
    std::string button1;
    std::string button2;
    int* pResult = nullptr;
};
