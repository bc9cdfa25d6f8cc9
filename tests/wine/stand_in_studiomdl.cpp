// A stand-in for the Windows model compiler studiomdl.exe, used by the Wine
// tests. Like the real one it takes "<name>.qc", works in its working folder,
// reads the script, checks that the mesh it names exists, writes
// "<model>.mdl" and prints its progress. "fail" in the script's folder name
// is not needed: a file "fail.txt" beside the script makes it exit with 1.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::puts("usage: studiomdl <name>.qc");
    return 2;
  }
  std::ifstream qc(argv[1], std::ios::binary);
  if (!qc) {
    std::printf("ERROR: cannot open %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << qc.rdbuf();
  std::string model, body, line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("$modelname ", 0) == 0) model = line.substr(11);
    // A name holding white space is quoted.
    if (model.size() >= 2 && model.front() == '"' && model.back() == '"')
      model = model.substr(1, model.size() - 2);
    if (line.rfind("$body studio \"", 0) == 0) body = line.substr(14, line.size() - 15);
  }
  std::printf("Compiling %s from %s\n", model.c_str(), argv[1]);
  if (!std::ifstream(body + ".smd")) {
    std::printf("ERROR: mesh %s.smd missing\n", body.c_str());
    return 1;
  }
  if (std::ifstream("fail.txt")) {
    std::puts("ERROR: asked to fail");
    return 1;
  }
  std::ofstream(model, std::ios::binary) << "IDST";
  std::puts("Done.");
  return 0;
}
