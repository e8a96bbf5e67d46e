// The asset packer: `packer --help` lists its commands.
#include "packer/packer.h"

int main(int argc, char** argv) { return packer_run(argc, argv, stdout, stderr); }
