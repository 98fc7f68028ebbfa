# cmake -DENTRADA=<renovador.8.in> -DSAIDA=<renovador.8> -DVERSAO=<x.y.z.w> -P Manual.cmake
# Fills the version into the manual page's one source.
configure_file(${ENTRADA} ${SAIDA} @ONLY)
