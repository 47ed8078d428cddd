#pragma once

namespace quorvane::test {

// Follows the README's first steps in the demo's console, from inside that program. Throws or fails expectations
// where the console does not do what the README says.
void WalkToFirstAlert();

}  // namespace quorvane::test
