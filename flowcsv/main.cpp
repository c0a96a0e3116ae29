#include "flowcsv/flowcsv.h"

int main() {
  flowcsv::run();
}
