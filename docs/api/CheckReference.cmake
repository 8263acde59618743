# cmake -DHTML=folder "-DHEADERS=a.h;b.h" -P CheckReference.cmake
# Fails unless the reference describes every public header: the page of the class the
# header is named after, or else the header's own page, holds the header's opening
# comment (a "Detailed Description"). Doxygen would warn of nothing if the filter that
# turns the headers' comments into documentation had failed.
foreach(header ${HEADERS})
  get_filename_component(name ${header} NAME_WE)
  string(REPLACE "_" "__" page_name ${name})
  set(pages ${HTML}/classtervox_1_1internal_1_1${page_name}.html ${HTML}/${page_name}_8h.html)
  set(described OFF)
  foreach(page ${pages})
    if(EXISTS ${page})
      file(READ ${page} text)
      if(text MATCHES "Detailed Description")
        set(described ON)
      endif()
    endif()
  endforeach()
  if(NOT described)
    message(FATAL_ERROR "the API reference does not describe ${name}.h: no page of it holds its opening comment")
  endif()
endforeach()
