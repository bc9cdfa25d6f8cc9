#include "quarvel.hpp"

int main(int argc, char** argv) { return quarvel::run(argc, argv); }
