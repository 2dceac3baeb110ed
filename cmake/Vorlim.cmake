# Small helpers shared by every folder's CMakeLists.

# vt_library(<target> <folder> [WIDGETS] [LIBS ...])
# A static library made of every .cpp/.h/.ui/.qrc in <folder> (not recursive).
# A folder with no sources yet gives an INTERFACE library, so later code can be
# dropped in without touching the build.
function(vt_library target folder)
    cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.ui" "${folder}/*.qrc")
    list(FILTER _src EXCLUDE REGEX ".*/main\\.cpp$")
    set(_cpp ${_src})
    list(FILTER _cpp INCLUDE REGEX ".*\\.cpp$")
    if(_cpp)
        add_library(${target} STATIC ${_src})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_LIBS})
        if(ARG_WIDGETS)
            target_link_libraries(${target} PUBLIC Qt6::Widgets)
            set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS "${folder}")
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE Qt6::Core ${ARG_LIBS})
        if(ARG_WIDGETS)
            target_link_libraries(${target} INTERFACE Qt6::Widgets)
        endif()
    endif()
endfunction()

# vt_subsystem(<name> [LIBS ...] [FORMS_LIBS ...])
# The rules library vt_<name> (Core, Sql, Gui; never Widgets) and vt_<name>_forms.
function(vt_subsystem name)
    cmake_parse_arguments(ARG "" "" "LIBS;FORMS_LIBS" ${ARGN})
    vt_library(vt_${name} "${CMAKE_CURRENT_SOURCE_DIR}"
        LIBS Qt6::Sql Qt6::Gui vt_platform ${ARG_LIBS})
    vt_library(vt_${name}_forms "${CMAKE_CURRENT_SOURCE_DIR}/forms" WIDGETS
        LIBS vt_${name} vt_platform_ui ${ARG_FORMS_LIBS})
endfunction()

# vt_test(<name> SOURCES ... LIBS ... [GUI] [TIMEOUT s])
function(vt_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test vt_testsupport ${ARG_LIBS})
    # The whole program (both engines) gets ctest's TIMEOUT; one test function
    # that runs longer than QTEST_FUNCTION_TIMEOUT is stopped by QtTest itself,
    # which names it and prints where it stood.
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=90000;VORLIM_SOURCE_DIR=${PROJECT_SOURCE_DIR};VORLIM_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# vt_tests_in_folder(LIBS ...): one test program per tst_*.cpp of this folder.
function(vt_tests_in_folder)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
    file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(_t ${_tests})
        get_filename_component(_n ${_t} NAME_WE)
        get_filename_component(_d ${CMAKE_CURRENT_SOURCE_DIR} NAME)
        vt_test(${_d}_${_n} SOURCES ${_t} LIBS ${ARG_LIBS} TIMEOUT ${ARG_TIMEOUT})
    endforeach()
endfunction()
