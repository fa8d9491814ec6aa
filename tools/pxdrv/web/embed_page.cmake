# Writes the page's source file: page.html with page.css and page.js put in
# its place holders, as one C++ string.
file(READ ${SOURCE}/page.html html)
file(READ ${SOURCE}/page.css style)
file(READ ${SOURCE}/page.js script)
string(REPLACE "/*STYLE*/" "${style}" html "${html}")
string(REPLACE "/*SCRIPT*/" "${script}" html "${html}")
file(WRITE ${OUTPUT} "// Made from page.html, page.css and page.js.\n#include \"web/page_text.h\"\n\n"
  "namespace web {\n\nconst char PAGE_TEXT[] = R\"pxdrvpage(${html})pxdrvpage\";\n\n}  // namespace web\n")
