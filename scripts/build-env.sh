# Sourced by the build scripts: compiler cache settings that survive precompiled headers.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  # Hashes the compiler's own dependency list instead of running the preprocessor a second
  # time on every miss: a cold build costs no more than one without the cache.
  export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
fi
if command -v ccache >/dev/null 2>&1 && [ -n "${here:-}" ]; then
  # Lets clones in other folders share one cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi
