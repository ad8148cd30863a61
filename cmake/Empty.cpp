// Nothing: the objects of a layer are linked around this file to check that layer alone.
