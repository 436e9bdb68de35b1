// quorvane: the game. Parses the command line and runs the App.
#include <cstdio>

int main() {
  std::puts("quorvane: the app is being assembled");
  return 0;
}
