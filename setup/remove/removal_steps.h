#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/work_paths.h"

namespace quorvane::setup {

constexpr const char* kRemovedText = "The Quorvane Agent software has been removed.";
constexpr const char* kNotRemovedText = "Some of the Quorvane Agent software could not be removed.";

struct RemovalStep {
    std::string running_text;
    std::string ended_text;  // the outcome follows it
    std::function<bool()> run;

    std::string OutcomeText(bool completed) const { return ended_text + (completed ? " Completed" : " Failed"); }
};

// All are run, in this order, whether or not one fails.
std::vector<RemovalStep> RemovalSteps(const WorkPaths& paths);

}  // namespace quorvane::setup
