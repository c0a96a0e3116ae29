#include "ecocsv/ecocsv.h"

int main() {
  ecocsv::run();
}
