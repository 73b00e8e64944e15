# The translations of po/: the languages po/LINGUAS names (ZELTA_LANGUAGES), the
# folder of their catalogues (ZELTA_PO_DIR) and gettext's compiler (ZELTA_MSGFMT),
# for res/ (the programs' texts) and dist/ (the desktop's files).
find_program(ZELTA_MSGFMT msgfmt REQUIRED)
set(ZELTA_PO_DIR ${PROJECT_SOURCE_DIR}/po)
file(STRINGS ${ZELTA_PO_DIR}/LINGUAS zelta_lingua_lines REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" ZELTA_LANGUAGES "${zelta_lingua_lines}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZELTA_PO_DIR}/LINGUAS)
set(ZELTA_PO_FILES)
foreach(language IN LISTS ZELTA_LANGUAGES)
  list(APPEND ZELTA_PO_FILES ${ZELTA_PO_DIR}/${language}.po)
endforeach()
