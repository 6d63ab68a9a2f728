file(REMOVE_RECURSE
  "libplatform_db.a"
)
