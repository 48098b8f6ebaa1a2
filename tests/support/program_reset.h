// Every test starts from a clean program: program_reset puts the state of
// each layer the test program links back as it was before start-up.
#pragma once

namespace testing_support {

void program_reset();

}  // namespace testing_support
