# Inlines the page's style and script and the chart library (third_party/uplot)
# into the page's template and writes it as a C++ source that defines
# runview::pageTemplate(). Run by the build whenever one of them changes:
#
#   cmake -DPAGE_DIR=runview/page -DUPLOT_DIR=third_party/uplot -DOUTPUT=file.cpp -P embed_page.cmake
foreach(name PAGE_DIR UPLOT_DIR OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "embed_page.cmake needs -D${name}=...")
  endif()
endforeach()

file(READ ${PAGE_DIR}/page.html page)
set(parts
    UPLOT_STYLE ${UPLOT_DIR}/uPlot.min.css
    PAGE_STYLE ${PAGE_DIR}/page.css
    UPLOT_LICENSE ${UPLOT_DIR}/LICENSE
    UPLOT_SCRIPT ${UPLOT_DIR}/uPlot.iife.min.js
    PAGE_SCRIPT ${PAGE_DIR}/page.js)
while(parts)
  list(POP_FRONT parts mark file)
  file(READ ${file} text)
  string(TOLOWER "${text}" lower)
  # A script that held "</script" (or "<!--") or a style that held "</style"
  # would end its element early; the licence stands in a comment, which "-->"
  # would end.
  if(mark MATCHES "SCRIPT")
    set(closings "</script" "<!--")
  elseif(mark MATCHES "STYLE")
    set(closings "</style")
  else()
    set(closings "-->")
  endif()
  foreach(closing ${closings})
    string(FIND "${lower}" "${closing}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${file} holds \"${closing}\", which would end the element it is inlined into")
    endif()
  endforeach()
  string(FIND "${page}" "@${mark}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE_DIR}/page.html has no @${mark}@")
  endif()
  string(REPLACE "@${mark}@" "${text}" page "${page}")
endwhile()
string(FIND "${page}" "@DATA@" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE_DIR}/page.html has no @DATA@")
endif()

# The bytes as a character array: any byte, any length.
file(WRITE ${OUTPUT}.page "${page}")
file(READ ${OUTPUT}.page hex HEX)
file(REMOVE ${OUTPUT}.page)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.new
     "// Made by runview/embed_page.cmake from runview/page and third_party/uplot.\n"
     "#include \"runview/page.h\"\n\n"
     "namespace runview {\nnamespace {\n\nconstexpr char bytes[] = {\n${bytes}};\n\n}\n\n"
     "std::string_view pageTemplate() {\n  return {bytes, sizeof bytes};\n}\n\n}\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
