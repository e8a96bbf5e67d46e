// The game program's entry point.
#include <stdio.h>

int main() {
  puts("TVLK Quessas Torvel");
  return 0;
}
