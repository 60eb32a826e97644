cmake_policy(VERSION 3.22)
# cmake -DROOT=<source dir> -P check_readme_qml.cmake
# The README quotes docs/snippets/completionfield.qml exactly, in a ```qml block.
file(READ ${ROOT}/README.md readme)
file(READ ${ROOT}/docs/snippets/completionfield.qml sample)
string(FIND "${readme}" "```qml\n${sample}```\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not quote docs/snippets/completionfield.qml exactly in a ```qml block")
endif()
