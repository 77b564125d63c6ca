# Places the generated data files in the start command's folder. data.mdb there holds the
# user's tasks, so an existing one is never replaced here: the program brings its segment table
# up to date when it starts. add.dat is data only and is refreshed.
# Called with -DFROM=<templates dir> -DTO=<run dir>.
file(COPY_FILE ${FROM}/add.dat ${TO}/add.dat ONLY_IF_DIFFERENT)
if(NOT EXISTS ${TO}/data.mdb)
    file(COPY_FILE ${FROM}/data.mdb ${TO}/data.mdb)
endif()
