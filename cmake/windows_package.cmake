# The driver package of the Windows build: the three DLLs, the files installed beside them and the install
# description, in one folder and zipped.
set(CARD_PACKAGE_NAME quilo-tessel-card-printer-x64)
set(CARD_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package/${CARD_PACKAGE_NAME})
set(CARD_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/package/${CARD_PACKAGE_NAME}.zip)
set(CARD_PACKAGE_INF ${CMAKE_SOURCE_DIR}/resources/windows/cardprinter.inf)
set(packageFiles
  $<TARGET_FILE:cardrender>
  $<TARGET_FILE:cardprops>
  $<TARGET_FILE:cardmonitor>
  ${CARD_DATA_FILE}
  ${CARD_RIBBON_NAMES_FILE}
  ${CARD_DRIVER_STAGING_DIR}/qxcc.bmp
  ${CARD_DRIVER_STAGING_DIR}/qxmlogo.bmp
  ${CARD_PACKAGE_INF})
# The help file joins the package once the tree has one.
if(EXISTS ${CMAKE_SOURCE_DIR}/resources/qx.chm)
  list(APPEND packageFiles ${CARD_DRIVER_STAGING_DIR}/qx.chm)
endif()
add_custom_command(
  OUTPUT ${CARD_PACKAGE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CARD_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CARD_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${packageFiles} ${CARD_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${CARD_PACKAGE_NAME}.zip --format=zip ${CARD_PACKAGE_NAME}
  DEPENDS cardrender cardprops cardmonitor driver_data driver_pictures ${CARD_PACKAGE_INF}
  COMMENT "Making the driver package ${CARD_PACKAGE_NAME}.zip")
add_custom_target(driver_package ALL DEPENDS ${CARD_PACKAGE_ZIP})

add_test(NAME Windows.Package.HoldsWhatItsDescriptionNames
         COMMAND ${CMAKE_COMMAND} -DPACKAGE=${CARD_PACKAGE_DIR} -DINF=${CARD_PACKAGE_INF}
                 -P ${CMAKE_SOURCE_DIR}/cmake/check_package.cmake)
