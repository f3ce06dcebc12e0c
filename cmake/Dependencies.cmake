# Third-party libraries, all from Debian packages installed by scripts/setup.

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(box2d REQUIRED)

# Bullet: the package's CMake file names a library it does not ship, so go through pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# cpp-httplib: every file that includes it is compiled with its pkg-config flags.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Recast/Detour ship neither a CMake nor a pkg-config file: wrap the libraries by hand.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(${lib}_LIBRARY NAMES ${lib} REQUIRED)
  add_library(recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(recast::${lib} PROPERTIES
    IMPORTED_LOCATION "${${lib}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

# Peers of the tagged format, for benchmarks only (header-only).
find_path(MSGPACK_INCLUDE_DIR msgpack.hpp)
find_path(CEREAL_INCLUDE_DIR cereal/cereal.hpp)
