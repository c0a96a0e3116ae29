#include "qualcsv/qualcsv.h"

int main() {
  qualcsv::run();
}
