# CMake generated Testfile for 
# Source directory: /work/main/platform/os
# Build directory: /work/main/build/platform/os
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
