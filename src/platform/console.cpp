#include "platform/console.hpp"
namespace quarvel::console {
void prompt() {}
}  // namespace quarvel::console
