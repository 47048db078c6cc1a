# cmake -DIN=file -DOUT=source.cpp -P embed.cmake: the file's bytes as
# kRussianCatalog (intl/russian_catalog.h).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT}.new "#include \"intl/russian_catalog.h\"\n\nconst unsigned char kRussianCatalog[] = {\n${bytes}\n};\nconst size_t kRussianCatalogSize = ${size};\n")
file(RENAME ${OUT}.new ${OUT})
