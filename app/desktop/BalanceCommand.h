// `wavetap --balance`: the balance report from the command line, stopped cleanly by Ctrl-C.
#pragma once

#include "app/LaunchOptions.h"

namespace app {

int RunBalance(const LaunchOptions& options);

}  // namespace app
