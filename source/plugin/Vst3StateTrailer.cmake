# Debian's VST3 wrapper reads the length of its private trailer from the end of a host's state and
# subtracts it unchecked: a damaged project makes it read far outside the state (and hand the
# processor a size larger than its data); it also walks the trailer's identifier as UTF-8, which can
# step past the end of damaged bytes. The wrapper is compiled here from a copy that compares the
# identifier as bytes and checks the length against the state's size; a length that does not fit
# leaves the section unread and passes on what precedes it. Everything else is the installed file.

set(_wrapper_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_wrapper "${_wrapper_dir}/VST3/juce_VST3_Wrapper.cpp")
file(READ "${_wrapper}" _source)

set(_unchecked [=[
            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=])
set(_checked [=[
            // Compared as bytes: walking damaged text as UTF-8 can step past the end of the state.
            if (std::memcmp (buffer + size - jucePrivDataIdentifierSize, kJucePrivateDataIdentifier,
                             jucePrivDataIdentifierSize) == 0)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // What lies in front of the length: the processor's state, the zero pad, the section.
                const auto room = size - jucePrivDataIdentifierSize - sizeof (uint64);

                if (privateDataSize > room || room - privateDataSize < sizeof (uint64))
                {
                    // A damaged length: no section is read, and the processor gets all that precedes it.
                    privateDataSize = 0;
                    size = room + sizeof (uint64);
                }
                else
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
                }
]=])

string(FIND "${_source}" "${_unchecked}" _at)
if(_at EQUAL -1)
    message(FATAL_ERROR "${_wrapper} is not the version whose state trailer this build checks")
endif()
string(REPLACE "${_unchecked}" "${_checked}" _source "${_source}")

include("${CMAKE_CURRENT_LIST_DIR}/Vst3ArdourViewSize.cmake")

set(_copy_dir "${CMAKE_BINARY_DIR}/vst3-wrapper")
file(WRITE "${_copy_dir}/juce_VST3_Wrapper.cpp" "${_source}")
file(WRITE "${_copy_dir}/juce_audio_plugin_client_VST3.cpp"
     "// The installed wrapper with its state trailer checked (source/plugin/Vst3StateTrailer.cmake)\n"
     "// and its size read after attaching adapted to Ardour (source/plugin/Vst3ArdourViewSize.cmake).\n"
     "#include \"juce_VST3_Wrapper.cpp\"\n")

# The copy's relative includes ("../utility/...") resolve through the installed VST3 folder.
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES
    INTERFACE_SOURCES "${_copy_dir}/juce_audio_plugin_client_VST3.cpp")
target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${_wrapper_dir}/VST3")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_wrapper}"
    "${CMAKE_CURRENT_LIST_DIR}/Vst3ArdourViewSize.cmake")
