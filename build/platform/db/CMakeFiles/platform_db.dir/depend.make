# Empty dependencies file for platform_db.
# This may be replaced when dependencies are built.
