#include "quarvel.hpp"
namespace quarvel {
int run(int, char**) { return 0; }
}  // namespace quarvel
