# Writes the UTF-8 XML file SOURCE as GBK to OUTPUT, its declaration naming GBK:
#   cmake -DSOURCE=... -DOUTPUT=... -DICONV=... -P GbkText.cmake
file(READ ${SOURCE} text)
string(REPLACE "encoding=\"UTF-8\"" "encoding=\"GBK\"" text "${text}")
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.utf8 "${text}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP936 -o ${OUTPUT} ${OUTPUT}.utf8 RESULT_VARIABLE failed)
file(REMOVE ${OUTPUT}.utf8)
if(failed)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${SOURCE} does not convert to GBK")
endif()
