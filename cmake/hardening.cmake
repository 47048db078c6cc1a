# The hardening Debian builds its packages with (dpkg-buildflags): a stack
# protector, the checked forms of the C library's string and memory calls,
# and relocations made read-only and bound at start. Native programs only,
# and not under the sanitizers, which check the same at run time. The checked
# calls need the optimiser, so a Debug or type-less build goes without them.
if(NOT WIN32 AND NOT AI_SANITIZE)
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_options(-fstack-protector-strong $<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
