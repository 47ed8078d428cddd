#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/work_paths.h"

namespace quorvane::setup {

constexpr const char* kRemovedText = "The Quorvane Agent software has been removed.";
constexpr const char* kNotRemovedText = "Some of the Quorvane Agent software could not be removed.";
// With the install directory that the registry names.
constexpr const char* kRefusedText =
    "The install directory \"{}\" is not this Quorvane installation's program folder. Nothing was removed.";

struct RemovalStep {
    std::string running_text;
    std::string ended_text;  // the outcome follows it
    std::function<bool()> run;

    std::string OutcomeText(bool completed) const { return ended_text + (completed ? " Completed" : " Failed"); }
};

// All are run, in this order, whether or not one fails. The install directory is checked before: a removal that
// would refuse it must not begin, since its later steps take away what a second try needs.
std::vector<RemovalStep> RemovalSteps(const WorkPaths& paths);

}  // namespace quorvane::setup
