# The plug-in: one shared-code library (processor, LEARN, TAKES, editor, screens and
# the framework's modules), linked by the format targets and by the tests.

find_package (JUCE CONFIG REQUIRED)

# Hosts key saved sessions on these: never change them.
set (VIRELUNE_MANUFACTURER_CODE Krvn)
set (VIRELUNE_PLUGIN_CODE Vrln)
set (VIRELUNE_LV2_URI "https://plugins.korvane.studio/virelune")

set (VIRELUNE_FORMATS VST3 LV2 Standalone)
if (APPLE)
    list (APPEND VIRELUNE_FORMATS AU)
endif ()

juce_add_plugin (Virelune
    COMPANY_NAME "Korvane Studio"
    PRODUCT_NAME "Virelune"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE ${VIRELUNE_MANUFACTURER_CODE}
    PLUGIN_CODE ${VIRELUNE_PLUGIN_CODE}
    FORMATS ${VIRELUNE_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_EXPORT_PREFIX VireluneAU
    LV2URI "${VIRELUNE_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

file (GLOB VIRELUNE_PLUGIN_SOURCES CONFIGURE_DEPENDS
      source/processor/*.cpp source/processor/*.h
      source/learn/*.cpp source/learn/*.h
      source/takes/*.cpp source/takes/*.h
      source/ui/*.cpp source/ui/*.h
      source/editor/*.cpp source/editor/*.h
      source/screens/*.cpp source/screens/*.h)
# The result record is compiled once, in the analysis library.
list (REMOVE_ITEM VIRELUNE_PLUGIN_SOURCES "${PROJECT_SOURCE_DIR}/source/learn/LearnResult.cpp")
target_sources (Virelune PRIVATE ${VIRELUNE_PLUGIN_SOURCES})

# The editor's fonts travel inside the plug-in, in this order: the resource table's
# name lists follow it.
juce_add_binary_data (VireluneBinaryData
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES
        ${PROJECT_SOURCE_DIR}/resources/fonts/Anton-Regular.ttf
        ${PROJECT_SOURCE_DIR}/resources/fonts/IBMPlexMono-Regular.ttf
        ${PROJECT_SOURCE_DIR}/resources/fonts/IBMPlexMono-SemiBold.ttf
        ${PROJECT_SOURCE_DIR}/resources/fonts/CinzelDecorative-Bold.ttf
        ${PROJECT_SOURCE_DIR}/resources/fonts/PT_Serif-Web-Regular.ttf)

target_compile_definitions (Virelune
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        # Debian's framework does not pass the LV2 URI on to the code.
        JucePlugin_LV2URI="${VIRELUNE_LV2_URI}")

target_link_libraries (Virelune
    PRIVATE
        virelune_learn
        virelune_engine
        VireluneBinaryData
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Consumers (tests, benchmarks) get the framework's headers and settings without
# compiling its modules a second time.
add_library (virelune_plugin INTERFACE)
target_link_libraries (virelune_plugin INTERFACE Virelune virelune_learn virelune_engine)
target_include_directories (virelune_plugin INTERFACE $<TARGET_PROPERTY:Virelune,INCLUDE_DIRECTORIES>)
target_compile_definitions (virelune_plugin INTERFACE $<TARGET_PROPERTY:Virelune,COMPILE_DEFINITIONS>)

# Clang links a sanitizer's runtime into executables only, while the framework links
# the plug-in modules with --no-undefined: a sanitized module leaves those calls open,
# to be bound by the sanitized program that loads it.
if (VIRELUNE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options (Virelune_VST3 PRIVATE -Wl,-z,undefs)
    target_link_options (Virelune_LV2 PRIVATE -Wl,-z,undefs)
endif ()

# JUCE 7.0.5 writes the scale points of choice and integer parameters as normalised
# values (0, 0.5, 1) while their ports run over the item indices: rewrite them so an
# LV2 host's choice lands on the right item.
get_target_property (VIRELUNE_LV2_DIR Virelune_LV2 LIBRARY_OUTPUT_DIRECTORY)
add_custom_command (TARGET Virelune_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TTL=${VIRELUNE_LV2_DIR}/dsp.ttl"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/FixLv2ScalePoints.cmake"
    VERBATIM)
