# ratings.csv as a C++ source: the table of criteria built into runstats.
file(READ ${INPUT} text)
string(REPLACE "\r" "" text "${text}")
file(WRITE ${OUTPUT} "// Made from runstats/ratings.csv when it changes.\n"
                     "#include \"runstats/ratings.h\"\n\n"
                     "namespace runstats {\n\n"
                     "std::string_view builtInRatings() {\n"
                     "  return R\"ratings(${text})ratings\";\n"
                     "}\n\n"
                     "} // namespace runstats\n")
