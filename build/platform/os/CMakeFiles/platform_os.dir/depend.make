# Empty dependencies file for platform_os.
# This may be replaced when dependencies are built.
