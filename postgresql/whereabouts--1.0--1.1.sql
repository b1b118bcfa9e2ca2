-- whereabouts 1.0 to 1.1: the function that names the data set.
\echo Use "ALTER EXTENSION whereabouts UPDATE TO '1.1'" to load this file. \quit

CREATE FUNCTION whereabouts_data_set() RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_data_set'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

COMMENT ON FUNCTION whereabouts_data_set() IS
  'The data set that whereabouts() answers from, as whereabouts --version describes it';
