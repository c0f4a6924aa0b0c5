# One static library per folder of the game, each seeing only its own files, the public headers of
# the folders it links, and nothing above it: a file that includes a folder above its own, or
# another folder's private files, does not compile (tests/layers checks it).
#
# Each folder's public headers are linked into build/layers/public/FOLDER/FOLDER/, which is what the
# folders linking it get on their include path; the folder's own files also see the whole folder
# through build/layers/own/FOLDER/FOLDER, so every include keeps its "folder/File.h" form. The
# folder's files are compiled through that link too: an include by a relative path looks beside
# the file first, and from there "../ui/Layer.h" leads nowhere, so it is refused like any other.

# brelt_folder_library(FOLDER HEADERS h... [PUBLIC libs...] [PRIVATE libs...])
function(brelt_folder_library folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;PUBLIC;PRIVATE")
    set(layers ${CMAKE_BINARY_DIR}/layers)
    file(REMOVE_RECURSE ${layers}/public/${folder} ${layers}/own/${folder})
    file(MAKE_DIRECTORY ${layers}/public/${folder}/${folder} ${layers}/own/${folder})
    foreach(header ${arg_HEADERS})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${header} ${layers}/public/${folder}/${folder}/${header} SYMBOLIC)
    endforeach()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${layers}/own/${folder}/${folder} SYMBOLIC)

    file(GLOB sources CONFIGURE_DEPENDS ${layers}/own/${folder}/${folder}/*.cpp)
    # A folder's main.cpp is its program's entry, not part of its library.
    list(REMOVE_ITEM sources ${layers}/own/${folder}/${folder}/main.cpp)
    add_library(brelt_${folder} STATIC ${sources})
    target_include_directories(brelt_${folder} PUBLIC ${layers}/public/${folder} PRIVATE ${layers}/own/${folder})
    target_link_libraries(brelt_${folder} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    # What a file of this folder sees, for the check that builds one including what it may not.
    set_property(GLOBAL PROPERTY brelt_${folder}_links ${arg_PUBLIC} ${arg_PRIVATE})
endfunction()
