#pragma once
// The Help page: the documentation beside the executable ("readme.htm")
// and the on-line help on the game's web server. Either button ends the
// program and the link is opened after it has shut down. Main thread only.
#include "engine/core/engine/Context.h"

class ContextHelp : public Context {
public:
    ContextHelp();
    ~ContextHelp() override;
};
