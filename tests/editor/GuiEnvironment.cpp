// Every editor test runs with the framework's message thread and desktop.

#include "ReplicaFakes.h"

namespace
{

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new pl::test::GuiEnvironment);

} // namespace
