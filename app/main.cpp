#include "app/quarvel.hpp"

#ifdef _WIN32
#include "platform/console.hpp"
#include "platform/windows/wide.hpp"

// Windows hands the command line over as UTF-16, so that any file name
// arrives whole (the narrow argv holds only what the code page can). The run
// takes UTF-8.
int wmain(int argc, wchar_t** argv) {
  quarvel::console::route_standard_streams();
  quarvel::wide::Utf8Arguments args(argc, argv);
  return quarvel::run(args.argc(), args.argv());
}
#else
int main(int argc, char** argv) { return quarvel::run(argc, argv); }
#endif
