#include "met/met.h"

int main() {
  met::run();
}
