# The fonts and pictures that the app loads at run time, and "app/ui/kit/icons.h", which names every icon.

set(KIVO_ASSETS ${KIVO_DIST}/data/assets)
set(icon_header ${KIVO_GENERATED}/app/ui/kit/icons.h)
file(GLOB drawings CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.svg)

add_custom_command(OUTPUT ${KIVO_ASSETS}/logo.png BYPRODUCTS ${icon_header}
                   COMMAND ${KIVO_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/ui_assets.py ${PROJECT_SOURCE_DIR}/assets
                           ${KIVO_ASSETS} ${icon_header}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ui_assets.py ${drawings}
                   COMMENT "Making the fonts and pictures")
add_custom_target(ui_assets ALL DEPENDS ${KIVO_ASSETS}/logo.png)
